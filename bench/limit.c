/* File: limit.c
 * The limit program: what the machine needs at the least for one of the jobs.
 * It reads the job's input with read() in 64 KiB blocks, makes one memchr pass
 * over each block (every line end found, as a line reader must; a block with no
 * line ends, like the caller log's, is one call), and writes the job's output
 * bytes to the same kind of file through a 64 KiB buffer.
 *
 * The output bytes are given as a file (the program's own output from an earlier
 * run), mapped rather than read, so that taking them costs no extra copy
 * through the kernel: they reach the buffer at memcpy speed, which is less than
 * any computation of them could cost. The mapping's page faults (one per 64 KiB
 * or so, with the kernel's fault-around) are the only work the programs do not
 * do, and they make the limit slower, never faster.
 *
 * usage: limit INPUT EXPECTED [-a] DEST   writes (-a: appends) to the file DEST
 *        limit INPUT EXPECTED -            writes to standard output
 */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#define BLOCK (64 * 1024)

static char in_block[BLOCK];
static char out_block[BLOCK];

/* Stops with a message naming what failed. */
static void fail(const char *what, const char *name) {
  fprintf(stderr, "limit: %s %s\n", what, name);
  exit(1);
}

/* Writes all n bytes, or stops. */
static void write_all(int fd, const char *p, size_t n) {
  while (n > 0) {
    ssize_t k = write(fd, p, n);
    if (k < 0) fail("cannot write", "the output");
    p += k;
    n -= (size_t)k;
  }
}

/* One memchr pass over the input: the number of line ends in it. */
static long scan_input(const char *name) {
  int fd = open(name, O_RDONLY);
  if (fd < 0) fail("cannot open", name);
  long line_ends = 0;
  ssize_t n;
  while ((n = read(fd, in_block, BLOCK)) > 0) {
    const char *p = in_block;
    const char *end = in_block + n;
    while ((p = memchr(p, '\n', (size_t)(end - p))) != NULL) {
      ++line_ends;
      ++p;
    }
  }
  if (n < 0) fail("cannot read", name);
  close(fd);
  return line_ends;
}

/* The expected bytes through the 64 KiB buffer to fd. */
static void copy_output(const char *expected, int fd) {
  int in = open(expected, O_RDONLY);
  if (in < 0) fail("cannot open", expected);
  struct stat st;
  if (fstat(in, &st) != 0) fail("cannot size", expected);
  size_t size = (size_t)st.st_size;
  if (size == 0) {
    close(in);
    return;
  }
  const char *bytes = mmap(NULL, size, PROT_READ, MAP_PRIVATE, in, 0);
  if (bytes == MAP_FAILED) fail("cannot map", expected);
  for (size_t at = 0; at < size; at += BLOCK) {
    size_t k = size - at < BLOCK ? size - at : BLOCK;
    memcpy(out_block, bytes + at, k);
    write_all(fd, out_block, k);
  }
  munmap((void *)bytes, size);
  close(in);
}

int main(int argc, char **argv) {
  int append = argc == 5 && strcmp(argv[3], "-a") == 0;
  if (argc != 4 + append) {
    fprintf(stderr, "usage: limit INPUT EXPECTED [-a] DEST|-\n");
    return 2;
  }
  const char *dest = argv[argc - 1];
  long line_ends = scan_input(argv[1]);
  int fd = STDOUT_FILENO;
  if (strcmp(dest, "-") != 0) {
    fd = open(dest, O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC), 0644);
    if (fd < 0) fail("cannot open", dest);
  }
  copy_output(argv[2], fd);
  if (fd != STDOUT_FILENO && close(fd) != 0) fail("cannot close", dest);
  /* The pass's result is used, so that no compiler drops it. */
  return line_ends < 0 ? 1 : 0;
}
