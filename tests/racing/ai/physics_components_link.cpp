// The physics component test set-up (physics manager, object factory, the
// physics components), shared with the engine's own physics component tests.
#include "tests/engine/gameservices/physics/physics_components_fixture.cpp"
