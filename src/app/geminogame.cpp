// Gemino Game: a memory (pairs) card game. The program entry sets up the application,
// creates the main window and runs the event loop until the window is closed or the session ends.
#include "gemino_application.h"
#include "gemino_product.h"
#include "program_start.h"

#include <cstdio>
#include <cstring>

// --help and --version answer on standard output before any window or display is needed;
// every other argument is left to Qt and otherwise ignored. Returns true when one answered.
static bool AnswerCommandLine(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s %s\n", GEMINO_PRODUCT_NAME, GEMINO_VERSION);
            return true;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("Aufruf: geminogame [--help | --version]\n"
                        GEMINO_PRODUCT_NAME ": die zehn Paare unter zwanzig verdeckten Karten finden.\n"
                        "\n"
                        "  --help     diese Hilfe zeigen und beenden\n"
                        "  --version  die Version zeigen und beenden\n"
                        "\n"
                        "Jedes andere Argument wird übergangen. Einstellungen und Ergebnisse stehen in\n"
                        "$XDG_CONFIG_HOME/" GEMINO_PRODUCT_NAME "/ (ohne diese Variable in ~/.config/"
                        GEMINO_PRODUCT_NAME "/).\n");
            return true;
        }
    }
    return false;
}

int main(int argc, char **argv)
{
    if (AnswerCommandLine(argc, argv))
        return std::fflush(stdout) == 0 ? 0 : 1;
    TApplication app(argc, argv);
    return RunGame();
}
