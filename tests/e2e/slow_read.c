// A slow disk for the program's recording reads, loaded with LD_PRELOAD by the end-to-end scripts:
// every fread of two or more 276-byte recording samples first sleeps HALVEX_SLOW_READ_MS milliseconds.
// A recording of a few megabytes then takes as long to check as one of gigabytes on a slow disk.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

enum { kRecordingSampleBytes = 276 };

typedef size_t (*FreadFunction)(void*, size_t, size_t, FILE*);

// The C library's fread, found once for every thread that reads (the program reads on several).
static FreadFunction realFread;
static pthread_once_t realFreadFound = PTHREAD_ONCE_INIT;

static void findRealFread(void) {
    realFread = (FreadFunction)dlsym(RTLD_NEXT, "fread");
}

size_t fread(void* buffer, size_t size, size_t count, FILE* file) {
    pthread_once(&realFreadFound, findRealFread);
    const char* ms = getenv("HALVEX_SLOW_READ_MS");
    if (size != kRecordingSampleBytes || count < 2 || !ms) return realFread(buffer, size, count, file);
    // The C library's fread holds the stream's lock for the whole read, so a slow medium keeps it
    // held while it waits, as here.
    flockfile(file);
    usleep(1000u * (unsigned)atoi(ms));
    const size_t got = realFread(buffer, size, count, file);
    funlockfile(file);
    return got;
}
