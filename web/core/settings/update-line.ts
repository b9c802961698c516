// What Settings › About says about updates, from the update store's state.
import type { AppInfo, UpdateOffer, UpdatePhase } from '../updates/page-updates';

export interface UpdateLine {
  text: string;
  /** "Check now" is offered. */
  check: boolean;
  /** "Install it" is offered. */
  install: boolean;
}

export interface UpdateView {
  info: AppInfo | null;
  status: UpdatePhase;
  available: UpdateOffer | null;
  error: string;
}

/** Null when the build neither updates itself nor is updated elsewhere. */
export function updateLine({ info, status, available, error }: UpdateView): UpdateLine | null {
  if (info?.flavour === 'steam') return { text: 'Updates come through Steam.', check: false, install: false };
  if (!info?.updates) return null;
  const version = available?.version ?? '';
  const check = status !== 'ready' && status !== 'checking' && status !== 'downloading';
  const texts: Record<UpdatePhase, string> = {
    idle: '',
    checking: 'Checking for updates…',
    downloading: `Downloading ${version}…`,
    ready: `Quillmere ${version} is ready. `,
    none: 'You have the newest version.',
    error: `${available ? `Couldn't install ${version}: ` : "Couldn't check for updates: "}${error}`,
  };
  return { text: texts[status], check, install: status === 'ready' };
}
