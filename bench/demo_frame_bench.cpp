// One demo frame as the timer draws it, on the headless backend at 800 x 600
// with the embedded assets. A frame is due every 25 ms; the aim is 1 ms.
#include <benchmark/benchmark.h>

#include "benchmarks.h"
#include "demo1.h"
#include "platform/forms.h"
#include "platform/headless/headless.h"

namespace bench {
namespace {

void DemoFrame(benchmark::State& state) {
    platform::headless::Reset({800, 600, 60});
    if (!platform::Application->Initialize()) {
        state.SkipWithError("the headless backend does not start");
        return;
    }
    platform::Application->CreateForm(demo1::Form1);
    for (auto _ : state) demo1::Form1->Timer1Timer(demo1::Form1->Timer1);
    platform::Application->Done();
}

}  // namespace

void RegisterDemoFrameBenchmark() {
    benchmark::RegisterBenchmark("BM_DemoFrame", DemoFrame)->Unit(benchmark::kMicrosecond);
}

}  // namespace bench
