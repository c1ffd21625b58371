/* The floor of a scan of a table read in large blocks: the whole file read
 * 1 MiB at a time, and nothing else.  read_in_blocks FILE */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

int main(int argc, char** argv) {
  enum { kBlock = 1 << 20 };
  if (argc != 2) return 2;
  const int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 1;
  char* block = malloc(kBlock);
  long long total = 0;
  for (ssize_t n; (n = read(fd, block, kBlock)) > 0;) total += n;
  printf("%lld\n", total);
  free(block);
  close(fd);
  return 0;
}
