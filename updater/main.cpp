/*
 * Hands the process arguments to UpdaterMain and returns its exit code.
 */
#include "updater/Updater.h"

int main(int argc, char **argv) {
    return UpdaterMain(argc, argv);
}
