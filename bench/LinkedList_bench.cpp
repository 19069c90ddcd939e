#include "core/TLinkedList.h"

#include <benchmark/benchmark.h>

namespace {

struct Request {
    char name[260];
    long long size;
};

// The fetch queue: the main thread pushes a cycle's requests, the fetch thread takes them.
void BM_QueuePushTake(benchmark::State &state)
{
    TLinkedList<Request> queue(true);
    for (auto _ : state) {
        for (int i = 0; i < state.range(0); ++i)
            queue.PushBack(new Request{});
        while (queue.Count() > 0)
            delete queue.DeleteAt(0);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_QueuePushTake)->Arg(100)->Arg(10000);

} // namespace
