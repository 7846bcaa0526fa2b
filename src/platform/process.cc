/*
 * Starts other programs without waiting for them, has the system reap their exits, and turns the
 * first SIGINT into a flag. StartProgram spawns with SIGCHLD reset to default. CatchFirstInterrupt
 * installs a one-shot handler that writes the note and sets the flag that InterruptRequested
 * reads.
 */
#include "platform/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

extern char** environ;

namespace px {

bool StartProgram(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<std::string> words;
  words.reserve(arguments.size() + 1);
  words.push_back(program);
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into `words`, so `words` must stay alive and unchanged until posix_spawn returns.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  // An ignored SIGCHLD would be inherited through exec; the started program gets the default.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGCHLD);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid;
  // The program path is used as given, with no PATH search. Failure comes back as a return value,
  // not through errno.
  int failed = posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  return failed == 0;
}

void IgnoreChildExits() {
  struct sigaction action = {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  sigaction(SIGCHLD, &action, nullptr);
}

namespace {

volatile std::sig_atomic_t gInterrupted = 0;
const char* gInterruptNote = "";

// Only stores a flag and calls write, both of which a signal handler may do.
void OnInterrupt(int) {
  gInterrupted = 1;
  ssize_t ignored = write(STDERR_FILENO, gInterruptNote, std::strlen(gInterruptNote));
  (void)ignored;
}

}  // namespace

void CatchFirstInterrupt(const char* note) {
  gInterruptNote = note;
  struct sigaction action = {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // SA_RESTART makes most calls that the signal interrupts resume instead of failing with EINTR.
  action.sa_flags = SA_RESTART | SA_RESETHAND;  // the second Ctrl+C takes the default way
  sigaction(SIGINT, &action, nullptr);
}

bool InterruptRequested() { return gInterrupted != 0; }

}  // namespace px
