#include "run.h"

int main() { return lanxi::run(); }
