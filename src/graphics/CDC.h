// SPDX-License-Identifier: MIT
#pragma once

// Counted wrappers of our device contexts (platform/drawing/dc.h). A context is
// shared by the drawing contexts that hold the wrapper; the wrapper gives the
// device context back when the last reference goes:
//   CDC      owns its device context (a window's or a memory one) and deletes it;
//   CMainDC  a context with no surface, the screen's, for measuring text;
//   CTempDC  lends a context someone else owns and gives nothing back.
// The window layer derives its paint context from CDC: its destructor ends
// the paint, then the CDC clean-up runs.

#include "platform/drawing/dc.h"
#include "runtime/Object.h"

#include <memory>

namespace brix {

class CDC : public lang::Object {
    LANG_CLASS(CDC, Object)

    explicit CDC(std::unique_ptr<platform::DeviceContext> dc);  // takes the context over
    ~CDC() override;                                            // system font back when one was selected, then delete

    platform::DeviceContext* get() const { return dc_; }        // none once given back
    platform::DeviceContext* operator->() const { return dc_; }
    void markFontSelected() { fontSelected_ = true; }
    bool hasFontSelected() const { return fontSelected_; }

protected:
    explicit CDC(platform::DeviceContext* borrowed);            // lends: the subclass forgets it before the base clean-up
    void forget() { dc_ = nullptr; }

private:
    std::unique_ptr<platform::DeviceContext> owned_;
    platform::DeviceContext* dc_ = nullptr;
    bool fontSelected_ = false;
};

class CMainDC : public CDC {
    LANG_CLASS(CMainDC, CDC)
    CMainDC();
};

class CTempDC : public CDC {
    LANG_CLASS(CTempDC, CDC)
    explicit CTempDC(platform::DeviceContext& dc);
    ~CTempDC() override;
};

} // namespace brix
