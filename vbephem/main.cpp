/*
 * Hands the command line to runEphemeris, which ends the process itself.
 */
#include "vbephem/driver.h"

int main(int argc, char** argv) { vbephem::runEphemeris(argc, argv); }
