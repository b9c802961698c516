// A tab's handling of finished game lines (words, automation effects, action sounds and sends,
// Lua actions with their deferred line, the guard against actions that trigger themselves), its
// automation timers and the dispatch of GMCP messages. It owns the words, the actions' recent
// firings and the running timers.
import type { AutomationEngine } from '../automation/engine';
import type { ActionSound } from '../automation/items';
import { substitutedText } from '../automation/line-effects';
import type { LinePainter } from '../automation/line-painter';
import { newRunContext, type RunContext } from '../automation/run-context';
import type { ConnectionStatus, JsonValue } from '../connection/connection-types';
import type { LoginWatcherApi } from '../login/login-watcher-api';
import type { LuaAction, LuaBridgeApi, LuaOp, StorageResult, StorageScope } from '../lua/lua-bridge-api';
import type { SoundRequest } from '../sound/sound-request';
import type { Clock } from '../clock';
import { AutomationTimers } from './automation-timers';
import { dispatchGmcp } from './gmcp-dispatch';
import type { TabLineHandling } from './line-handling';
import type { MapSide, MeterSide } from '../panes/pane-sides';
import type { BackdropSide, ScreenSide } from '../screens/screen-side';
import type { TabParts } from './parts';
import { StorageSync, type StorageHost } from './storage-sync';
import { ACTIONS_TOO_FAST_TEXT } from './tab-input';
import type { LineVerdict, TabOutputView } from './tab-output';
import { WordMemory } from './words';

/** An action firing more often than this within `ACTION_REPEAT_MS` is switched off. */
export const ACTION_REPEAT_LIMIT = 15;
export const ACTION_REPEAT_MS = 2000;

export const SLOW_AUTOMATION_TEXT =
  'Automation is slow here: its patterns together take over 100 ms on some lines. Switching some off, or making them simpler, keeps the game text flowing.';

export function slowPatternText(pattern: string): string {
  return `Switched off a pattern that was too slow to run on every line: ${pattern}`;
}

export function loopingActionText(pattern: string): string {
  return `Switched off the action "${pattern}": it fired too often in a row. Check it doesn't match its own result.`;
}

/** Effects play once; ambience and music loop until stopped. */
function actionSoundRequest(sound: ActionSound): SoundRequest {
  return { channel: sound.channel, name: sound.file, volume: sound.volume / 100, loops: sound.channel === 'effects' ? 1 : -1 };
}

/** A Lua colour as the painter takes it: "#abc" becomes "#aabbcc". */
function paintable(colour: string): string {
  return /^#[0-9a-f]{3}$/i.test(colour) ? `#${[...colour.slice(1)].map((digit) => digit + digit).join('')}` : colour;
}

/** What the line handling needs of its tab. */
export interface LineHost extends StorageHost {
  readonly engine: AutomationEngine;
  readonly clock: Clock;
  readonly status: ConnectionStatus;
  readonly history: readonly string[];
  readonly login: Pick<LoginWatcherApi, 'markLoggedIn'>;
  readonly store: StorageHost['store'] & { automationChanged(): void };
  readonly parts: Pick<TabParts, 'sound'>;
  readonly screenSide: Pick<ScreenSide, 'coming'>;
  readonly backdrop: Pick<BackdropSide, 'background'>;
  readonly mapSide: MapSide;
  readonly meterSide: MeterSide;
  /** The current connection was made with the built-in game's profile. */
  readonly gameConnection: boolean;
  /** The tab's Lua worker, or null while Lua is not running. */
  readonly lua: LuaBridgeApi | null;
  /** Applies a Lua reply's ops once they arrive; failures are swallowed. */
  applyLater(pending: Promise<readonly LuaOp[]> | readonly LuaOp[], context: RunContext): void;
  system(text: string): void;
  /** Sends commands as unattended ones; true when any went out. */
  sendAutomated(commands: readonly string[]): boolean;
  /** Counts unattended sends in the tab's window, all or none; false (with the warning) when full. */
  paceSends(count: number, now: number, warning: string): boolean;
}

export class LineHandler implements TabLineHandling {
  private readonly words = new WordMemory();
  /** Action id -> times of its recent firings. */
  private readonly firings = new Map<string, number[]>();
  private readonly timers: AutomationTimers;
  private readonly storage: StorageSync;
  private saidSlow = false;

  constructor(
    private readonly tab: LineHost,
    private readonly painter: LinePainter,
  ) {
    this.timers = new AutomationTimers(tab.clock, (id) => this.fireTimer(id));
    this.storage = new StorageSync(tab);
  }

  onLine(element: unknown, text: string): LineVerdict {
    const tab = this.tab;
    this.words.remember(text);
    const effects = tab.engine.onLine(text);
    if (effects.highlights.length > 0 || effects.substitutions.length > 0) this.painter.applyLineEffects(element, effects);
    for (const sound of effects.sounds) tab.parts.sound.play(actionSoundRequest(sound));
    if (effects.slow.length > 0) {
      tab.store.automationChanged();
      for (const pattern of effects.slow) tab.system(slowPatternText(pattern));
    }
    if (effects.slowPass && !this.saidSlow) {
      this.saidSlow = true;
      tab.system(SLOW_AUTOMATION_TEXT);
    }
    // Read only for a line that fires something: a flood's lines fire nothing.
    const now = effects.sends.length > 0 || effects.lua.length > 0 ? tab.clock.now() : 0;
    for (const send of effects.sends) {
      if (this.looping(send.actionId, now)) continue;
      if (tab.paceSends(send.commands.length, now, ACTIONS_TOO_FAST_TEXT)) tab.sendAutomated(send.commands);
    }
    const bridge = tab.lua;
    if (effects.lua.length === 0 || !bridge?.alive || !tab.output) return effects.gag;
    const actions: LuaAction[] = effects.lua
      .filter((hit) => !this.looping(hit.action.id, now))
      .map((hit) => ({ chunk: hit.action.id, code: hit.action.send, matches: hit.matches }));
    if (actions.length === 0) return effects.gag;
    const shown = substitutedText(text, effects.substitutions);
    void this.runLuaActions(bridge, tab.output, element, text, shown, actions, effects.gag);
    return 'defer';
  }

  /** The Lua actions of a deferred line: their edits, then the line's release, then their ops. */
  private async runLuaActions(
    bridge: LuaBridgeApi,
    view: Pick<TabOutputView, 'resolve'>,
    element: unknown,
    line: string,
    shown: string,
    actions: LuaAction[],
    gag: boolean,
  ): Promise<void> {
    let reply: Awaited<ReturnType<LuaBridgeApi['actions']>>;
    try {
      reply = await bridge.actions(line, shown, actions);
    } catch {
      view.resolve(element, gag);
      return;
    }
    try {
      for (const edit of reply.line.edits) {
        if (edit.type === 'replace' && edit.start === edit.end) this.painter.insertText(element, edit.start, edit.text);
        else if (edit.type === 'replace') this.painter.replaceRange(element, edit.start, edit.end, edit.text);
        else {
          const colour = paintable(edit.color);
          this.painter.wrapRange(element, edit.start, edit.end, edit.type === 'fg' ? { fg: colour, bg: '' } : { fg: '', bg: colour });
        }
      }
    } finally {
      view.resolve(element, gag || reply.line.gag);
    }
    this.tab.applyLater(reply.ops, newRunContext(true));
  }

  /** Records a firing; the one past the limit within the window switches the action off and does nothing. */
  looping(actionId: string, now: number): boolean {
    const times = (this.firings.get(actionId) ?? []).filter((at) => now - at < ACTION_REPEAT_MS);
    times.push(now);
    if (times.length <= ACTION_REPEAT_LIMIT) {
      this.firings.set(actionId, times);
      return false;
    }
    this.firings.delete(actionId);
    const action = this.tab.engine.disableAction(actionId);
    this.tab.store.automationChanged();
    this.tab.system(loopingActionText(action?.pattern ?? ''));
    return true;
  }

  completions(prefix: string): string[] {
    return this.words.completions(prefix, this.tab.history);
  }

  gmcp(pkg: string, value: JsonValue): void {
    const tab = this.tab;
    dispatchGmcp(pkg, value, tab.gameConnection, {
      markLoggedIn: () => tab.login.markLoggedIn(),
      screens: tab.screenSide,
      backdrop: tab.backdrop,
      map: tab.mapSide,
      meter: tab.meterSide,
      media: tab.parts.sound,
      lua: (name, message) => {
        const bridge = tab.lua;
        if (bridge?.alive) tab.applyLater(bridge.gmcp(name, message), newRunContext(true));
      },
    });
  }

  restartTimers(): void {
    this.pushVars();
    this.timers.run(this.tab.status === 'connected' ? this.tab.engine.timers() : []);
  }

  stopTimers(): void {
    this.timers.stop();
  }

  /** A timer's firing: looked up again, as it may have been deleted or switched off since. */
  private fireTimer(timerId: string): void {
    const engine = this.tab.engine;
    const timer = engine.timers().find((item) => item.id === timerId);
    if (timer === undefined) return;
    if (!timer.lua) {
      this.tab.sendAutomated(engine.expandSend(timer.send));
      return;
    }
    const bridge = this.tab.lua;
    if (bridge?.alive) this.tab.applyLater(bridge.run(timer.id, timer.send), newRunContext(true));
  }

  pushVars(): void {
    const bridge = this.tab.lua;
    if (bridge?.alive) bridge.setVars(this.tab.engine.allVariables()).catch(() => {});
  }

  syncStorage(bridge: LuaBridgeApi | null): Promise<void> {
    return this.storage.sync(bridge);
  }

  storageChanged(changed: Partial<StorageResult>): void {
    this.storage.save(changed);
  }

  storageUpdated(scope: StorageScope, text: string): void {
    void this.storage.updated(scope, text);
  }
}
