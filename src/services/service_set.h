// The root of the services template. Every scene carries a copy, so any scene can be started on
// its own; the first copy survives scene loads, and the copy in each later scene removes itself
// before any of its services are created. Each service keeps its own rules for duplicates; this
// only stops whole sets from piling up level after level.
#pragma once

#include "platform/scene.h"

namespace sr {

class ServiceSet : public Component {
  public:
    static inline Ref<ServiceSet> Instance;  // the surviving set

    void Awake() override;
};

}  // namespace sr
