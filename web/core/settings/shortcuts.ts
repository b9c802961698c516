// The keyboard shortcuts Settings › General lists, in order; the last two exist only in the desktop app.

export interface Shortcut {
  keys: string;
  description: string;
}

export function shortcutList(desktop: boolean): Shortcut[] {
  const rows: Shortcut[] = [
    { keys: 'Ctrl+K', description: 'Aliases, actions, keys and scripts' },
    { keys: 'Ctrl+,', description: 'Settings' },
    { keys: 'Ctrl+M', description: 'Mute or unmute' },
    { keys: 'Alt+M', description: 'The room map (Dovetide)' },
    { keys: desktop ? 'Ctrl+Tab, Ctrl+1–9' : 'Alt+1–9', description: 'Switch tabs' },
    { keys: '← / →', description: 'Switch tabs, when the arrows recall commands' },
    { keys: '#name command', description: 'Send a command in another tab (aliases, actions and keys too)' },
    { keys: '#all command', description: 'Send a command in every tab at once' },
    { keys: 'Shift+Page Up/Down', description: 'Scroll back' },
    { keys: '↑/↓ or Ctrl+↑/↓', description: 'Command history' },
    { keys: 'Tab', description: 'Complete a word' },
  ];
  if (desktop) {
    rows.push(
      { keys: 'Ctrl+F', description: 'Find in the text' },
      { keys: 'Ctrl+= / Ctrl+− / Ctrl+0', description: 'Zoom in, out, reset' },
    );
  }
  return rows;
}
