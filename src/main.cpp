/*
 * Names the main thread, then exits with what run returns.
 */
#include "lib/fatal.h"
#include "lib/run.h"

int main(int argc, char** argv) {
  qm::set_thread_name("main");
  return qm::run(argc, argv);
}
