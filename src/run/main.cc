#include "run/run_driver.h"

int main(int argc, char* argv[]) { return run_parabeff(argc, argv); }
