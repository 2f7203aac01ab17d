/*
 * Gives the lcGemino logging category its one definition; the header only declares it.
 */
#include "gemino_log.h"

Q_LOGGING_CATEGORY(lcGemino, "gemino")
