// The zone's name in the corner: hidden while it changes, shown after the change's delay.
export const CAPTION_FADE_S = 0.6;

export class Caption {
  zoneName = '';
  private nameTimer: ReturnType<typeof setTimeout> | undefined;

  constructor(
    readonly el: HTMLElement,
    private readonly still: boolean,
  ) {
    el.className = 'qm-zone';
    Object.assign(el.style, {
      position: 'absolute',
      top: '10px',
      right: '12px',
      textTransform: 'uppercase',
      fontSize: '11px',
      color: '#5c6380',
      letterSpacing: '0.08em',
      opacity: '0',
      transition: `opacity ${CAPTION_FADE_S}s`,
      pointerEvents: 'none',
    });
  }

  /** Shows the title after `delay` seconds; a changed title (or `force`) hides the old one first. */
  name(title: string, delay: number, force = false): void {
    if (title === this.zoneName && !force) return;
    this.zoneName = title;
    this.cancel();
    this.el.style.opacity = '0';
    const show = () => {
      this.el.textContent = title;
      this.el.style.opacity = title === '' ? '0' : '1';
    };
    if (this.still || delay <= 0) show();
    else this.nameTimer = setTimeout(show, delay * 1000);
  }

  clear(): void {
    this.cancel();
    this.zoneName = '';
    this.el.textContent = '';
    this.el.style.opacity = '0';
  }

  cancel(): void {
    clearTimeout(this.nameTimer);
    this.nameTimer = undefined;
  }
}
