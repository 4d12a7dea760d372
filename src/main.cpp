/*
 * Hands the command line, less the program's name, to runMain.
 */
#include <string>
#include <vector>

#include "app/driver.h"

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return talvoren::runMain(arguments);
}
