// The threads a fit shares its work out among, as many as its caller
// chooses.
#pragma once

#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace fitting {

// share(0) to share(workers − 1), each in a thread of its own. A share
// whose thread cannot be made (a limit on memory or on processes), or that
// fails in it, is run again in this thread, and what fails here goes to
// the caller: so a share must start afresh each time it runs.
template <class Share>
void inWorkers(unsigned workers, const Share& share) {
  if (workers <= 1) return share(0);
  std::vector<std::exception_ptr> failed(workers);
  unsigned made = 0;
  {
    std::vector<std::jthread> threads;
    threads.reserve(workers);
    try {
      for (; made < workers; ++made)
        threads.emplace_back([&, w = made] {
          try {
            share(w);
          } catch (...) {
            failed[w] = std::current_exception();
          }
        });
    } catch (const std::system_error&) {
    }
  }
  for (unsigned w = 0; w < workers; ++w)
    if (w >= made || failed[w]) share(w);
}

}  // namespace fitting
