#include "framework/application.h"
#include "run.h"

int main(int argc, char** argv) {
  lanxi::framework::hold_end_signals();
  return lanxi::run(argc, argv);
}
