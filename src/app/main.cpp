/*
 * Names the main thread, then hands over to the start sequence.
 */
#include "app/run.h"
#include "lib/fatal.h"

int main(int argc, char** argv) {
  qm::set_thread_name("main");
  return qm::run(argc, argv);
}
