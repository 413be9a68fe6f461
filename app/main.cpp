// The executable: the run time calls the program's entry routine and ends with its result.
#include "app/program.h"

int main() {
  return ProgramEntry();
}
