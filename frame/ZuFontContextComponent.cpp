/*
 * Gives a component access to the services of its font context. Each getter asks the current
 * context at the time of the call, so a switch through SetFontContext shows at once, and answers
 * null while no context is set. The context is borrowed and not deleted here.
 */
#include "zuvari/ZuFontContext.h"

ZuFontContextComponent::~ZuFontContextComponent() = default;

IZuFontContext* ZuFontContextComponent::GetFontContext() { return fFontContext; }

void ZuFontContextComponent::SetFontContext(IZuFontContext* context) {
  fFontContext = context;
}

IZuMultiProcessing* ZuFontContextComponent::MultiProcessing() {
  return fFontContext ? fFontContext->MultiProcessing() : nullptr;
}

IZuFontAccess* ZuFontContextComponent::Access() {
  return fFontContext ? fFontContext->Access() : nullptr;
}

IZuFontInfo* ZuFontContextComponent::Info() {
  return fFontContext ? fFontContext->Info() : nullptr;
}

IZuFontCache* ZuFontContextComponent::Cache() {
  return fFontContext ? fFontContext->Cache() : nullptr;
}

IZuCalyraPool* ZuFontContextComponent::CalyraPool() {
  return fFontContext ? fFontContext->CalyraPool() : nullptr;
}

IZuClientSettings* ZuFontContextComponent::ClientSettings() {
  return fFontContext ? fFontContext->Settings() : nullptr;
}

IZuFontContext::~IZuFontContext() = default;
