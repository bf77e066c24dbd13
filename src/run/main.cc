#include <iostream>

#include "base/claim_stack.h"
#include "base/keep_heap.h"
#include "run/run_driver.h"
#include "run/run_failure.h"

/// Every exception (memory used up, above all) ends the run with a message
/// and status 1, not an abort.
int main(int argc, char* argv[]) {
  claim_stack();
  keep_heap();
  try {
    return run_parabeff(argc, argv);
  } catch (const std::exception& e) {
    return end_run(exception_failure(e));
  }
}
