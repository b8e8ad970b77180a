/*
 * Keeps one process-wide listener and passes trace events to it; Deliver calls it unchecked, so
 * Listening must be true first.
 */
#include "platform/trace.h"

namespace sr {
namespace {

Trace::Listener& TheListener() {
    static Trace::Listener listener;
    return listener;
}

}  // namespace

void Trace::SetListener(Listener listener) {
    TheListener() = std::move(listener);
}

bool Trace::Listening() {
    return static_cast<bool>(TheListener());
}

void Trace::Deliver(std::string_view kind, const Fields& fields) {
    TheListener()(kind, fields);
}

}  // namespace sr
