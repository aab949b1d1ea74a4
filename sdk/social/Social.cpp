/*
 * Keeps an initialised flag and an activation count for the whole process; neither depends on the
 * other, so activations count even before Init.
 */
#include "sdk/social/Social.h"

namespace sdk::social {
namespace {
bool initialized = false;
int activations = 0;
}  // namespace

bool Social::IsInitialized() {
    return initialized;
}

void Social::Init(std::function<void()> onInitComplete) {
    initialized = true;
    if (onInitComplete) onInitComplete();
}

void Social::ActivateApp() {
    ++activations;
}

int Social::Activations() {
    return activations;
}

void Social::Reset() {
    initialized = false;
    activations = 0;
}

}  // namespace sdk::social
