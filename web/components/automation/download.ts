// Offers a text as a file download; the temporary address is released once the download has it.
import type { DownloadOutcome } from '../../core/host';

export const RELEASE_ADDRESS_MS = 1000;

export function offerDownload(text: string, name: string, type: string): void {
  const address = URL.createObjectURL(new Blob([text], { type }));
  const link = document.createElement('a');
  link.href = address;
  link.download = name;
  link.style.display = 'none';
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(address), RELEASE_ADDRESS_MS);
}

/** What the page says of a download the desktop host saved. */
export function downloadText(outcome: DownloadOutcome): string {
  return 'path' in outcome ? `Saved ${outcome.path}` : `The file couldn't be saved: ${outcome.error}`;
}
