// main() of every test program but those that must prepare something before the
// Qt application exists (they call runTestProgram themselves).
#include "common/test_program.h"

int main(int argc, char** argv)
{
    return runTestProgram(argc, argv);
}
