#include "run.h"

int main(int argc, char** argv) { return lanxi::run(argc, argv); }
