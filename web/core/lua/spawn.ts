// Starts a tab's Lua worker, a module worker of its own, from the page's own assets.
import type { LuaReply } from './protocol';
import type { SpawnLuaWorker } from './bridge';

export const spawnLuaWorker: SpawnLuaWorker = (onReply, onError) => {
  const worker = new Worker(new URL('../../workers/lua.worker.ts', import.meta.url), { type: 'module', name: 'lua' });
  worker.onmessage = (event: MessageEvent<LuaReply>) => onReply(event.data);
  // The default report is suppressed: the bridge's owner shows the failure itself.
  worker.onerror = (event: ErrorEvent) => {
    event.preventDefault();
    onError(event.message);
  };
  return { post: (message) => worker.postMessage(message), terminate: () => worker.terminate() };
};
