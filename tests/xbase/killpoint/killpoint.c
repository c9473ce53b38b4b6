/* Kill injection for the crash tests, preloaded into a program (LD_PRELOAD): every write,
 * rename, sync and truncate of the program is a kill point, counted from 1. With
 * ISM_KILL_AT=N the process dies by SIGKILL at the N-th one, before the call happens (a killed
 * process cannot tear a write: the kernel finishes it or never starts it); ISM_KILL_TORN=1
 * writes the first half of that write first, as a power failure might. With
 * ISM_KILL_COUNT=FILE the number of kill points reached is written to FILE at exit. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/types.h>
#include <unistd.h>

static long kill_at = -1;
static long reached = 0;
static const char* count_file = NULL;
static int torn = 0;

__attribute__((constructor)) static void killpoint_init(void) {
  const char* at = getenv("ISM_KILL_AT");
  if (at && *at) kill_at = atol(at);
  count_file = getenv("ISM_KILL_COUNT");
  torn = getenv("ISM_KILL_TORN") != NULL;
}

__attribute__((destructor)) static void killpoint_report(void) {
  if (!count_file) return;
  FILE* f = fopen(count_file, "w");
  if (!f) return;
  fprintf(f, "%ld\n", reached);
  fclose(f);
}

/* True when this call is the one to die at. */
static int point(void) { return ++reached == kill_at; }

static void die(void) {
  kill(getpid(), SIGKILL);
  _exit(137);
}

/* dlsym returns an object pointer; POSIX guarantees it converts to a function pointer. */
static void* next_symbol(const char* name) { return dlsym(RTLD_NEXT, name); }
#define REAL(name, type) (__extension__(type) next_symbol(name))

typedef ssize_t (*pwrite_fn)(int, const void*, size_t, off_t);
static ssize_t torn_pwrite(const char* name, int fd, const void* buf, size_t n, off_t off) {
  pwrite_fn real = REAL(name, pwrite_fn);
  if (point()) {
    if (torn && n > 1) real(fd, buf, n / 2, off);
    die();
  }
  return real(fd, buf, n, off);
}
ssize_t pwrite(int fd, const void* buf, size_t n, off_t off) {
  return torn_pwrite("pwrite", fd, buf, n, off);
}
ssize_t pwrite64(int fd, const void* buf, size_t n, off_t off) {
  return torn_pwrite("pwrite64", fd, buf, n, off);
}

typedef int (*rename_fn)(const char*, const char*);
int rename(const char* from, const char* to) {
  if (point()) die();
  return REAL("rename", rename_fn)(from, to);
}

typedef int (*fd_fn)(int);
int fsync(int fd) {
  if (point()) die();
  return REAL("fsync", fd_fn)(fd);
}
int fdatasync(int fd) {
  if (point()) die();
  return REAL("fdatasync", fd_fn)(fd);
}

typedef int (*truncate_fn)(int, off_t);
int ftruncate(int fd, off_t size) {
  if (point()) die();
  return REAL("ftruncate", truncate_fn)(fd, size);
}
int ftruncate64(int fd, off_t size) {
  if (point()) die();
  return REAL("ftruncate64", truncate_fn)(fd, size);
}
