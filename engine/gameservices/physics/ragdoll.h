// Arvenne::GameServices::RagDoll - lets a character's skeleton fall and flop
// under physics.
//
// It owns a physics ragdoll and hands it, with the character's target graph,
// to the actor's rigid body, whose build then makes the ragdoll's bodies and
// joints. Starting it switches the character from its character controller
// to the rigid bodies; stopping it switches back. Scripts drive it through
// "Start", "Stop", "IsStarted" and "SetDrive" of the global "RagDoll_mt".
//
// The target graph is the root node of the character's mesh; until meshes
// exist no graph is found, the component warns and stays unbound (its Start
// and Stop still switch the controller and the body's actors).
#pragma once

#include "engine/core/reference.h"
#include "engine/core/string.h"
#include "engine/gameservices/component.h"

struct lua_State;

namespace Arvenne::Graphics {
class GraphNode;
}

namespace Arvenne::Physics {
class RagDoll;
}

namespace Arvenne::GameServices {

class RagDoll : public Component {
  QV_MEMBER_REGISTRY(RagDoll);

 public:
  RagDoll(Actor& owner, CreationDesc& desc);
  ~RagDoll() override;

  // The script functions of the class's table.
  static void RegisterScriptFunction(lua_State* state);

  virtual void Start(float drive);
  virtual void Stop();
  virtual bool IsStarted() const;
  // Strengths below 0.0001 become 0; the damping stays.
  virtual void SetDrive(float strength);
  virtual float GetDriveSpring() const;
  virtual float GetDriveDamping() const;
  virtual void ReleaseTargetGraph();
  virtual void OnStart();
  virtual int OnStop();
  // The root node of the character's mesh, null while there is none.
  virtual Graphics::GraphNode* GetRootNode() const;

  Physics::RagDoll* GetPhysicsRagDoll() const;
  const String& GetResourceId() const { return m_sResourceId; }

 protected:
  int PostObjectInit(CreationDesc& desc) override;
  int Manage(Game::GameContext& context) override;

 private:
  // Start and Stop as scripts call them (no result).
  void ScriptStart(float drive) { Start(drive); }
  void ScriptStop() { Stop(); }
  bool ScriptIsStarted() { return IsStarted(); }
  void ScriptSetDrive(float strength) { SetDrive(strength); }

  // The path of the target graph's resource.
  String m_sResourceId;
  Core::StrongPtr<Physics::RagDoll> m_xRagDoll;
};

}  // namespace Arvenne::GameServices

QV_DECLARE_TYPE_INFO(Arvenne::GameServices::RagDoll)
