// SPDX-License-Identifier: MIT
#include "graphics/CDC.h"

namespace brix {

CDC::CDC(std::unique_ptr<platform::DeviceContext> dc)
    : owned_(std::move(dc))
    , dc_(owned_.get())
{
}

CDC::CDC(platform::DeviceContext* borrowed)
    : dc_(borrowed)
{
}

CDC::~CDC()
{
    // A context that lives on after us (a lent one) must not keep our font.
    if (dc_ && fontSelected_)
        dc_->selectFont(nullptr);
}

CMainDC::CMainDC()
    : CDC(std::make_unique<platform::DeviceContext>())
{
}

CTempDC::CTempDC(platform::DeviceContext& dc)
    : CDC(&dc)
{
}

CTempDC::~CTempDC() { forget(); }

} // namespace brix
