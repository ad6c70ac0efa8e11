#include "app/win_globals.h"
HINSTANCE app_instance;
std::string LoadMessageText(int id) { return std::string(); }
