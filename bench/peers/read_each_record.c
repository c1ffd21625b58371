/* The floor of a scan of a table read a record at a time: one pread at each
 * record's offset, as the header gives them, and nothing else.
 * read_each_record FILE */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
  unsigned char h[12];
  if (fd < 0 || pread(fd, h, sizeof h, 0) != (ssize_t)sizeof h) return 1;
  /* little-endian: the record count at 4, the header length at 8, the record length at 10 */
  const unsigned long count = h[4] | h[5] << 8 | h[6] << 16 | (unsigned long)h[7] << 24;
  const unsigned header = h[8] | h[9] << 8, length = h[10] | h[11] << 8;
  char* record = malloc(length);
  long long total = 0;
  for (unsigned long n = 0; n < count; ++n) total += pread(fd, record, length, (off_t)(header + n * length));
  printf("%lld\n", total);
  free(record);
  close(fd);
  return 0;
}
