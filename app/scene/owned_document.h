// A document its holder frees: FreeDocument on every path out, as a unique_ptr frees its object.
#pragma once

#include <memory>

#include "app/scene/scene.h"

namespace app::scene {

struct DocumentFreer {
    void operator()(EptDocument* document) const { FreeDocument(document); }
};

// Move-only; null for none. get() lends the document out, release() gives it up.
using OwnedDocument = std::unique_ptr<EptDocument, DocumentFreer>;

}  // namespace app::scene
