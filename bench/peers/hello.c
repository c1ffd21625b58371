/* The start-up peer: the least a dynamically linked C program does. */
#include <stdio.h>

int main(void) {
  puts("hello, world");
  return 0;
}
