// Calls into the agent through its command bridge.

export function hasAgentBridge() {
  const core = window.__TAVRIN__ && window.__TAVRIN__.core;
  return !!core && typeof core.invoke === "function";
}

// Calls one of the agent's commands; resolves with its JSON result, rejects with its error text.
export function invokeAgent(command, args = {}) {
  return window.__TAVRIN__.core.invoke(command, args);
}

// Starts a list or check function without waiting; its failure is logged, never thrown at the caller.
export function launch(fn, ...args) {
  try {
    const pending = fn(...args);
    if (pending && typeof pending.catch === "function") {
      pending.catch((error) => console.error(`${fn.name} failed:`, error));
    }
  } catch (error) {
    console.error(`${fn.name} failed:`, error);
  }
}
