#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "platform/prefs/memory_store.h"

namespace rr::platform {

enum class StoreKind { Memory };

inline std::vector<StoreKind> allStoreKinds() { return {StoreKind::Memory}; }
inline std::string_view storeKindName(StoreKind k) {
    switch (k) {
        case StoreKind::Memory: return "Memory";
    }
    return "?";
}

/// Makes stores of each kind; file-backed ones live in a scratch directory removed with the maker.
class StoreMakers {
public:
    std::unique_ptr<PreferenceStore> make(StoreKind k) {
        switch (k) {
            case StoreKind::Memory: return std::make_unique<MemoryPreferenceStore>();
        }
        return nullptr;
    }
};

}  // namespace rr::platform
