// Mounts one TabView with a stand-in tab and hands both to the test as `window.qm`.
import { mount } from 'svelte';
import TabView from '../../../../web/components/TabView.svelte';
import { installAnsiClasses } from '../../../../web/components/appearance/ansi-sheet';
import type { OutputView } from '../../../../web/components/output/OutputView';
import type { ViewTab } from '../../../../web/components/output/view-tab';
import type { LoggedLine } from '../../../../web/core/logs/log-writer-api';
import type { LineVerdict } from '../../../../web/core/tab/tab-output';
import { defaultSettings } from '../../../../web/core/settings/settings';
import { stormBehind } from '../../support/storm-behind';

class StandInTab implements ViewTab {
  charW = 9;
  view: OutputView | null = null;
  sizes: { cols: number; rows: number; at: number }[] = [];
  connects = 0;
  backgrounds = 0;
  commits: string[] = [];
  verdict: (text: string) => LineVerdict = () => false;

  attach(view: OutputView): void {
    this.view = view;
  }
  connect(): void {
    this.connects++;
  }
  setSize(cols: number, rows: number): void {
    this.sizes.push({ cols, rows, at: performance.now() });
  }
  refreshBackground(): void {
    this.backgrounds++;
  }
  onLine(_element: HTMLElement, text: string): LineVerdict {
    return this.verdict(text);
  }
  onCommit(line: LoggedLine): void {
    this.commits.push(line.text);
  }
}

// The page's colour classes, which the main page installs with its appearance.
installAnsiClasses(document);
const tab = new StandInTab();
const state = $state({ active: true, settings: defaultSettings(), links: [] as string[], clicks: 0 });
mount(TabView, {
  target: document.getElementById('app')!,
  props: {
    tab,
    get active() {
      return state.active;
    },
    get settings() {
      return state.settings;
    },
    onLink: (url: string) => state.links.push(url),
    onclick: () => state.clicks++,
  },
});

Object.assign(window, { qm: { tab, state, backdrop: () => stormBehind(tab.view!) } });
