#include "dialogs/MainScene_host.h"

namespace {
MainScene_host* g_host = nullptr;
}

MainScene_host* MainScene_host::get() {
    return g_host;
}

void MainScene_host::set(MainScene_host* host) {
    g_host = host;
}
