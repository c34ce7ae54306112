// The program: the demo window and its message loop. It takes no command
// line.
#include <cstdio>

#include "demo1.h"

int main() {
    using platform::Application;
    if (!Application->Initialize()) {
        std::fprintf(stderr, "demo: %s\n", Application->InitializeError().c_str());
        return 1;
    }
    Application->CreateForm(demo1::Form1);
    Application->Run();
    Application->Done();
    return 0;
}
