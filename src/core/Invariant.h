#pragma once

// An invariant the code relies on, as its comment states it. Where it does not hold, the
// condition and the place are reported: the tests (and any program run with CANGSHU_CHECKS
// set in its environment) stop there at once; the product logs it and goes on as it would
// have without the check.
#define CANGSHU_ASSERT(condition)                                                                  \
    ((condition) ? void(0) : ::cangshu::invariant::broken(#condition, __FILE__, __LINE__))

namespace cangshu::invariant {

// Makes a broken invariant stop the program (the test programs call it first).
void stopOnBroken();
void broken(const char* condition, const char* file, int line);

} // namespace cangshu::invariant
