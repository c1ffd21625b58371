#include "app/driver.h"

int main(int argc, char** argv) { driver::runEphemeris(argc, argv); }
