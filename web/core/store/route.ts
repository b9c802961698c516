// "#name command": sends a command to the tab or tabs that answer to a name, and words the answer.
import { PASSWORD_COMMAND_PATTERN } from '../profiles/profiles';
import { matchTabs } from '../tab/input-rules';
import type { RouteOptions, StoreTab } from '../tab/store-tab';

/** Routes one command among `tabs` (strip order) and answers the message for the sender, or null. */
export function routeCommand(
  tabs: readonly StoreTab[],
  from: StoreTab,
  name: string,
  command: string,
  options: RouteOptions,
): string | null {
  const routeText = command === '' ? `#${name}` : `#${name} ${command}`;
  if (options.routedIn) return `"${routeText}" came out of a command sent here from another tab, so it wasn't sent on.`;
  if (PASSWORD_COMMAND_PATTERN.test(command)) return "A password change goes in its own tab, so that wasn't sent.";
  const all = name.toLowerCase() === 'all';
  let targets: readonly StoreTab[];
  if (all) {
    targets = tabs;
  } else {
    const match = matchTabs(name, tabs, (tab) => tab.answersTo);
    if ('none' in match) return `No tab is named ${name}. Open: ${tabs.map((tab) => tab.label).join(', ')}. Nothing was sent.`;
    if ('many' in match) return `${name} could be ${match.many.map((tab) => tab.label).join(' or ')}. Nothing was sent.`;
    targets = [match.tab];
  }
  if (command === '') return `Type a command after #${name}.`;
  const sent: string[] = [];
  const refused: string[] = [];
  for (const target of targets) {
    const reason = target.refusesRouted;
    if (reason !== null) {
      refused.push(`${target.label} ${reason}`);
      continue;
    }
    const self = target === from;
    target.sendLine(command, self ? undefined : from.label, { unattended: !options.attended, remember: options.attended && !self });
    sent.push(target.label);
  }
  if (all) {
    if (!options.attended && refused.length === 0) return null;
    const notSent = refused.length > 0 ? ` Not sent: ${refused.join(', ')}.` : '';
    return `→ all: ${command} (${sent.length > 0 ? sent.join(', ') : 'none'}).${notSent}`;
  }
  if (refused.length > 0) return `${refused[0]}, so that wasn't sent.`;
  return options.attended && targets[0] !== from ? `→ ${targets[0].label}: ${command}` : null;
}
