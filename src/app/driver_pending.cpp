// Temporary: the driver waits for the headless presenter and PNG writer.
#include "app/driver.h"
namespace talvoren {
int runMain(const std::vector<std::string>&) { return 1; }
}
