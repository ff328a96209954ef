// Reference-counted callback objects and one-argument events.
//
// A callback is an Intrusive object held through StrongPtr, so whoever keeps
// one keeps it alive however many holders share it. CallbackBase takes no
// argument and returns an int (0 on success); Member1DynArgCallbackBase<A>
// takes one argument. The concrete kinds bind a plain function with a user
// pointer, or an object with one of its member functions (virtual members are
// reached through the object, so overrides apply).
#pragma once

#include <utility>

#include "engine/core/array.h"
#include "engine/core/intrusive.h"

namespace Arvenne {

class CallbackBase : public Core::Intrusive {
 public:
  virtual int Call() = 0;
};

// Does nothing and succeeds; shared where a callback is required but no work is.
class DummyCallback : public CallbackBase {
 public:
  int Call() override { return 0; }
};

class FunctionCallback : public CallbackBase {
 public:
  using Function = int (*)(void* user);
  FunctionCallback(Function function, void* user) : m_pFunction(function), m_pUser(user) {}
  int Call() override { return m_pFunction != nullptr ? m_pFunction(m_pUser) : 0; }

 private:
  Function m_pFunction;
  void* m_pUser;
};

template <class Owner>
class MemberCallback : public CallbackBase {
 public:
  using Method = int (Owner::*)();
  MemberCallback(Owner* owner, Method method) : m_pOwner(owner), m_pMethod(method) {}
  int Call() override { return (m_pOwner->*m_pMethod)(); }

 private:
  Owner* m_pOwner;
  Method m_pMethod;
};

template <class Arg>
class Member1DynArgCallbackBase : public Core::Intrusive {
 public:
  virtual int Call(Arg argument) = 0;
};

template <class Owner, class Arg>
class Member1DynArgCallback : public Member1DynArgCallbackBase<Arg> {
 public:
  using Method = int (Owner::*)(Arg);
  Member1DynArgCallback(Owner* owner, Method method) : m_pOwner(owner), m_pMethod(method) {}
  int Call(Arg argument) override { return (m_pOwner->*m_pMethod)(std::forward<Arg>(argument)); }

 private:
  Owner* m_pOwner;
  Method m_pMethod;
};

// Any callable object kept by value (lambdas in tools and tests).
template <class Arg, class F>
class Function1DynArgCallback : public Member1DynArgCallbackBase<Arg> {
 public:
  explicit Function1DynArgCallback(F function) : m_xFunction(std::move(function)) {}
  int Call(Arg argument) override { return m_xFunction(std::forward<Arg>(argument)); }

 private:
  F m_xFunction;
};

template <class Arg, class F>
Member1DynArgCallbackBase<Arg>* NewCallback(F function) {
  return QV_NEW(Memory::OT_CoreLib) Function1DynArgCallback<Arg, F>(std::move(function));
}

// Listeners called in the order they were added, each with the argument.
// A listener added or removed while the event is raised takes effect from the
// next raise on.
template <class R, class Arg>
class EventOneArg {
 public:
  using Listener = Member1DynArgCallbackBase<Arg>;

  void Add(Listener* listener) {
    if (listener != nullptr) m_aListeners.push_back(Core::StrongPtr<Listener>(listener));
  }
  // Removes the last registration of the listener; false when it was absent.
  bool Remove(Listener* listener) {
    for (int i = m_aListeners.size() - 1; i >= 0; --i) {
      if (m_aListeners[i].Get() == listener) {
        m_aListeners.RemoveAt(i);
        return true;
      }
    }
    return false;
  }
  void Clear() { m_aListeners.Free(); }
  int GetCount() const { return m_aListeners.size(); }

  void Raise(Arg argument) {
    const Array<Core::StrongPtr<Listener>, 0, Memory::OT_CoreLib> snapshot(m_aListeners);
    for (const Core::StrongPtr<Listener>& listener : snapshot) listener->Call(argument);
  }
  void operator()(Arg argument) { Raise(argument); }

 private:
  Array<Core::StrongPtr<Listener>, 0, Memory::OT_CoreLib> m_aListeners;
};

}  // namespace Arvenne
