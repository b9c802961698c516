// A page for the screens' component tests: a 2D context that records its calls (happy-dom has
// none), elements with a size, and the test's fake clock moving timers, frames and time together.
import { vi } from 'vitest';

export interface FakeCanvas {
  calls: string[];
  /** The next call of this name throws. */
  failOn: string | null;
}

export function fakeCanvas(): FakeCanvas {
  const state: FakeCanvas = { calls: [], failOn: null };
  const gradient = { addColorStop: () => {} };
  const context = new Proxy({} as Record<string, unknown>, {
    get: (target, name) =>
      name in target
        ? target[name as string]
        : (..._args: unknown[]) => {
            state.calls.push(String(name));
            if (state.failOn === name) throw new Error(`${String(name)} failed`);
            return gradient;
          },
    set: (target, name, value) => {
      target[name as string] = value;
      return true;
    },
  });
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation(() => context as unknown as CanvasRenderingContext2D);
  return state;
}

/** Gives an element a layout size, which happy-dom does not compute. */
export function sized(element: HTMLElement, width: number, height: number): HTMLElement {
  Object.defineProperty(element, 'clientWidth', { configurable: true, value: width });
  Object.defineProperty(element, 'clientHeight', { configurable: true, value: height });
  return element;
}

/** Cells of the screen as [text, colour] pairs, in document order. */
export function cellLook(element: HTMLElement): [string, string][] {
  return [...element.querySelectorAll<HTMLElement>('.term span')].map((span) => [span.textContent ?? '', span.style.color]);
}
