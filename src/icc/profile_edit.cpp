/*
 * Keeps one profile's bytes between loading them and replacing the target in one step.
 */
#include "icc/profile_edit.h"

#include "support/atomic_file.h"

namespace vantrel {

bool ProfileEdit::Load(const std::string& source, const std::string& target) {
    target_ = target;
    // A failed load makes Commit refuse to write.
    loaded_ = bytes_.Load(source);
    return loaded_;
}

bool ProfileEdit::Commit() const {
    return loaded_ && ReplaceFileContents(target_, bytes_.Bytes()) == ReplaceResult::kReplaced;
}

}  // namespace vantrel
