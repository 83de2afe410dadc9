/*
 * Program entry: passes the command line to CheckMain and returns its result.
 */
#include "cli/CheckCommand.h"

int main(int argc, char** argv)
{
    return CheckMain(argc, argv);
}
