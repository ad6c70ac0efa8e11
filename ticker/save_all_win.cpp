// The strip's call site of save-all: the end of a drag (drag thread) and WM_DESTROY (window
// thread). The settings subsystem's SaveAllSettings does not exist yet; the change that adds
// it calls it from this function, which is otherwise left empty on purpose.
#include "ticker/strip_win.h"

void SaveAllFromStrip() {}
