#include <iostream>
#include <new>
#include <stdexcept>

#include "base/keep_heap.h"
#include "run/run_driver.h"

/// Every exception (memory used up, above all) ends the run with a message
/// and status 1, not an abort.
int main(int argc, char* argv[]) {
  keep_heap();
  try {
    return run_parabeff(argc, argv);
  } catch (const std::bad_alloc&) {
    std::cout << std::flush;
    std::cerr << "parabeff: out of memory\n";
  } catch (const std::exception& e) {
    std::cout << std::flush;
    std::cerr << "parabeff: " << e.what() << "\n";
  }
  return 1;
}
