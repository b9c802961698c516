// The wide "lamplight" screen as a handle the tab controls, like every other screen.
import { flushSync, mount } from 'svelte';
import type { LoginScreenHandle } from '../../core/screens/login-screen-types';
import LoginScreen, { PROMPT_AT } from './LoginScreen.svelte';

export function mountLoginScreen(still: boolean, credits: readonly string[]): LoginScreenHandle<HTMLElement> {
  const el = document.createElement('div');
  const screen = mount(LoginScreen, { target: el, props: { still, credits } });
  // Its elements are bound once the mount's effects have run; the caller measures them at once.
  flushSync();
  return {
    el,
    view: {
      stop: () => screen.stop(),
      retire: () => screen.retire(),
      joinPrompt: (prompt) => screen.joinPrompt(prompt),
    },
    promptAt: still ? 0 : PROMPT_AT,
    start: () => screen.start(),
  };
}
