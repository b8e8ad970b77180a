// Load-time checks shared by the shop panels: a field the panel cannot work without is a
// content error naming it, so the panels trust their fields at run time.
#pragma once

#include <string>

#include "platform/content.h"

namespace sr {

template <class T>
void RequireSet(ReadContext& ctx, const char* field, const T& value) {
    if (value) return;
    PathScope scope(ctx, field);
    ctx.Fail(std::string(field) + " must be set");
}

// Every entry of a reference list is set.
template <class T>
void RequireAllSet(ReadContext& ctx, const char* field, const std::vector<T>& values) {
    PathScope scope(ctx, field);
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!values[i]) {
            PathScope entry(ctx, i);
            ctx.Fail(std::string("every entry of ") + field + " must be set");
        }
}

}  // namespace sr
